// Boost.URL's own code, compiled once into the client (Debian ships the
// library header-only for this version).
#include <boost/url/src.hpp>
