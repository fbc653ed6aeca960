# The game server (imperial-helm --serve): a layer above the app, with
# Boost.Beast and Asio for HTTP and WebSocket (header-only), SQLite or a
# shared PostgreSQL (libpq) for the store and OpenSSL for TLS and the seats'
# tokens; and its terminal client.
find_package(Boost 1.81 REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(Threads REQUIRED)

ih_layer(ih_server server LINKS ih_app)
target_link_libraries(ih_server PUBLIC Boost::headers SQLite::SQLite3 PostgreSQL::PostgreSQL
                                       OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# Asio's own deprecated names stay out; Beast needs no Boost library built.
target_compile_definitions(ih_server PUBLIC BOOST_ASIO_NO_DEPRECATED)

# The terminal client (imperial-helm --join): the terminal backend drawing
# what the server sends; it speaks the server's messages.
ih_layer(ih_client client LINKS ih_server ih_terminal)
target_link_libraries(imperial-helm PRIVATE ih_server ih_client)

if(BUILD_TESTING AND TARGET test_server)
  add_dependencies(test_server imperial-helm)
  # The terminal client runs in a pseudo-terminal, as the terminal tests run the game.
  target_sources(test_server PRIVATE tests/platform/game_in_terminal.cpp
                                     tests/platform/screen_text.cpp)
  target_link_libraries(test_server PRIVATE ih_server ih_client util)
  target_compile_definitions(test_server PRIVATE IH_GAME_BINARY="$<TARGET_FILE:imperial-helm>"
                                                 IH_HAPROXY_CONFIG="${CMAKE_SOURCE_DIR}/deploy/haproxy.cfg")
endif()

# Hostile clients against a server while a probe game plays (tools/);
# its light run is a test.
if(BUILD_TESTING)
  add_executable(hostile_clients tools/hostile_clients.cpp tests/server/game_client.cpp
                                 tests/server/players.cpp tests/server/wire_bytes.cpp)
  target_compile_options(hostile_clients PRIVATE ${IH_WARNINGS})
  target_include_directories(hostile_clients PRIVATE tests)
  target_link_libraries(hostile_clients PRIVATE ih_server imperial_helm_test_support GTest::gtest)
  target_compile_definitions(hostile_clients PRIVATE IH_GAME_BINARY="$<TARGET_FILE:imperial-helm>")
  add_dependencies(hostile_clients imperial-helm)
  add_test(NAME hostile_clients_light COMMAND hostile_clients --light)
endif()

if(IH_FUZZ)
  add_executable(fuzz_client_message fuzz/client_message_fuzz.cpp)
  target_compile_options(fuzz_client_message PRIVATE ${IH_WARNINGS} -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_client_message PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_client_message PRIVATE ih_server)
endif()

# The online server's figures (tools/online_figures.cpp): built on demand
# (`cmake --build --preset default --target online_figures`), never in CI.
if(BUILD_TESTING AND TARGET test_server)
  add_executable(online_figures EXCLUDE_FROM_ALL tools/online_figures.cpp tests/server/game_client.cpp
                                                 tests/server/players.cpp
                                                 tests/server/wire_bytes.cpp)
  target_include_directories(online_figures PRIVATE tests)
  target_compile_options(online_figures PRIVATE ${IH_WARNINGS})
  target_link_libraries(online_figures PRIVATE ih_server imperial_helm_test_support util gtest)
  target_compile_definitions(online_figures PRIVATE IH_GAME_BINARY="$<TARGET_FILE:imperial-helm>")
  add_dependencies(online_figures imperial-helm)
endif()

# The stored recording of an online game as a file, for the online game's
# browser test (scripts/web-tests.sh).
if(BUILD_TESTING)
  add_executable(stored_recording EXCLUDE_FROM_ALL web/tests/stored_recording.cpp)
  target_compile_options(stored_recording PRIVATE ${IH_WARNINGS})
  target_link_libraries(stored_recording PRIVATE ih_server)
endif()
