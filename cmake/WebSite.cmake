# Assembles the web edition's site (run with cmake -P by the `site` target of
# cmake/Web.cmake). Every file the page loads is named after a hash of its
# content, so that a browser may keep it for good and can never pair the
# script of one build with the WebAssembly of another; index.html and
# keys.html keep their names (a server revalidates them). Each file that
# compresses is kept beside itself as .br and .gz, for a server that sends
# them to a browser that accepts them.
#
#   -DSTAGE=  the program as Emscripten wrote it (imperial-helm.js, .wasm)
#   -DSOURCE= the page's sources (web/)
#   -DSITE=   the site folder, made anew
#   -DBROTLI= -DGZIP= the compressors
#   -DTERSER= the scripts' minifier (Debian's terser), -DNODE_PATH= where its
#             modules are for the node that runs it
cmake_minimum_required(VERSION 3.20)

foreach(variable STAGE SOURCE SITE BROTLI GZIP TERSER NODE_PATH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "WebSite.cmake needs -D${variable}=")
  endif()
endforeach()

file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})

# Writes content as name.HASH.ext in the site; `out` gets the file name.
function(write_hashed name content out)
  string(SHA256 hash "${content}")
  string(SUBSTRING ${hash} 0 12 hash)
  string(REGEX REPLACE "^([^.]+)\\.(.*)$" "\\1.${hash}.\\2" hashed ${name})
  file(WRITE ${SITE}/${hashed} "${content}")
  set(${out} ${hashed} PARENT_SCOPE)
endfunction()

# The same for a binary file, copied as it is.
function(copy_hashed path name out)
  file(SHA256 ${path} hash)
  string(SUBSTRING ${hash} 0 12 hash)
  string(REGEX REPLACE "^([^.]+)\\.(.*)$" "\\1.${hash}.\\2" hashed ${name})
  file(COPY_FILE ${path} ${SITE}/${hashed})
  set(${out} ${hashed} PARENT_SCOPE)
endfunction()

# A script as the browser gets it: without comments and spaces, its local
# names shortened (a third less as sent). Its outer names stay: the page and
# the program find each other by them.
function(minify name variable)
  set(work ${SITE}.minify)
  file(MAKE_DIRECTORY ${work})
  file(WRITE ${work}/${name} "${${variable}}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${NODE_PATH} ${TERSER} ${work}/${name} --compress --mangle
            --output ${work}/${name}.min RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "WebSite.cmake: terser could not minify ${name}")
  endif()
  file(READ ${work}/${name}.min minified)
  file(REMOVE_RECURSE ${work})
  set(${variable} "${minified}" PARENT_SCOPE)
endfunction()

# Replaces text that must be there: a reference that is not found would leave
# the page asking for a file the site does not have.
function(replace_required variable from to)
  string(FIND "${${variable}}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "WebSite.cmake: '${from}' not found where a file is named")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${${variable}}")
  set(${variable} "${replaced}" PARENT_SCOPE)
endfunction()

copy_hashed(${SOURCE}/font/DejaVuSansMono.woff2 DejaVuSansMono.woff2 font)
copy_hashed(${STAGE}/imperial-helm.wasm imperial-helm.wasm wasm)

# The screen reader's styles and script travel with the page's own: one
# request each.
file(READ ${SOURCE}/style.css style)
file(READ ${SOURCE}/reader.css reader_style)
string(APPEND style "${reader_style}")
replace_required(style "url('DejaVuSansMono.woff2')" "url('${font}')")
# Without comments and runs of spaces (no name the styles quote has two
# spaces running or a brace or semicolon in it): a third less as sent.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" style "${style}")
string(REGEX REPLACE "[ \t\r\n]+" " " style "${style}")
string(REGEX REPLACE " ?([{};]) ?" "\\1" style "${style}")
write_hashed(style.css "${style}" style_css)

file(READ ${STAGE}/imperial-helm.js program)
replace_required(program "\"imperial-helm.wasm\"" "\"${wasm}\"")
minify(imperial-helm.js program)
write_hashed(imperial-helm.js "${program}" program_js)

# The online mode's script, which the page loads only for an online game.
file(READ ${SOURCE}/online.js online)
minify(online.js online)
write_hashed(online.js "${online}" online_js)

# The page's script: its parts in order, in one function of its own.
set(page "// Imperial Helm Plus: the page around the game (web/page/).\n'use strict';\n(function () {\n")
foreach(part screen keys bar reports start)
  file(READ ${SOURCE}/page/${part}.js text)
  string(APPEND page "${text}")
endforeach()
string(APPEND page "})();\n")
replace_required(page "'online.js'" "'${online_js}'")
file(READ ${SOURCE}/reader.js reader_script)
string(PREPEND page "${reader_script}")
minify(page.js page)
write_hashed(page.js "${page}" page_js)

file(READ ${SOURCE}/index.html index)
replace_required(index "href=\"imperial-helm.wasm\"" "href=\"${wasm}\"")
replace_required(index "href=\"DejaVuSansMono.woff2\"" "href=\"${font}\"")
replace_required(index "href=\"style.css\"" "href=\"${style_css}\"")
replace_required(index "src=\"imperial-helm.js\"" "src=\"${program_js}\"")
replace_required(index "src=\"page.js\"" "src=\"${page_js}\"")
replace_required(index "<link rel=\"stylesheet\" href=\"reader.css\">\n" "")
replace_required(index "<script src=\"reader.js\" defer></script>\n" "")
file(WRITE ${SITE}/index.html "${index}")
file(COPY_FILE ${SOURCE}/keys.html ${SITE}/keys.html)
file(COPY_FILE ${SOURCE}/font/DejaVuSansMono-LICENSE.txt ${SITE}/DejaVuSansMono-LICENSE.txt)

# The font is compressed already.
foreach(name index.html keys.html DejaVuSansMono-LICENSE.txt ${style_css} ${program_js} ${page_js}
             ${online_js} ${wasm})
  execute_process(COMMAND ${BROTLI} --best --keep --no-copy-stat --output=${SITE}/${name}.br
                          ${SITE}/${name} RESULT_VARIABLE brotli_failed)
  execute_process(COMMAND ${GZIP} -9 --no-name --keep ${SITE}/${name} RESULT_VARIABLE gzip_failed)
  if(brotli_failed OR gzip_failed)
    message(FATAL_ERROR "WebSite.cmake: could not compress ${name}")
  endif()
  # brotli makes its file readable by its owner only; a static host's server
  # is often another user.
  file(CHMOD ${SITE}/${name}.br PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
