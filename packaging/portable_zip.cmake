# cmake -P: the portable zip, with the texts in Windows line endings. The texts have the names the
# installer gives them, which a user's own README.txt or LICENSE.txt in the folder does not have.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${EXE} ${STAGE}/velmora.exe)
set(texts "packaging/README.txt|Velmora Readme.txt" "LICENSE|Velmora License.txt")
foreach(pair IN LISTS texts)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${ROOT}/${from} text)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${STAGE}/${to}" "${text}")
endforeach()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip velmora.exe "Velmora Readme.txt"
                        "Velmora License.txt"
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
