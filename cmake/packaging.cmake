# What a Windows user downloads: the per-user installer (NSIS) and the portable zip, both made
# beside velmora.exe from the built program. The version comes from resources/version.h.
if(WIN32 AND TARGET velmora)
  set(velmora_root ${CMAKE_CURRENT_LIST_DIR}/..)
  file(STRINGS ${velmora_root}/resources/version.h version_line REGEX "VELMORA_VERSION_TEXT")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" VELMORA_VERSION "${version_line}")

  set(portable_dir ${CMAKE_BINARY_DIR}/portable)
  set(portable_zip ${CMAKE_BINARY_DIR}/velmora-${VELMORA_VERSION}-win64.zip)
  add_custom_command(OUTPUT ${portable_zip}
    COMMAND ${CMAKE_COMMAND} -DVERSION=${VELMORA_VERSION} -DEXE=$<TARGET_FILE:velmora>
            -DROOT=${velmora_root} -DSTAGE=${portable_dir} -DZIP=${portable_zip}
            -P ${velmora_root}/packaging/portable_zip.cmake
    DEPENDS velmora ${velmora_root}/packaging/portable_zip.cmake ${velmora_root}/packaging/README.txt
            ${velmora_root}/LICENSE
    VERBATIM)
  add_custom_target(velmora_portable_zip ALL DEPENDS ${portable_zip})

  find_program(VELMORA_MAKENSIS makensis)
  if(VELMORA_MAKENSIS)
    set(setup ${CMAKE_BINARY_DIR}/velmora-${VELMORA_VERSION}-setup.exe)
    add_custom_command(OUTPUT ${setup}
      COMMAND ${VELMORA_MAKENSIS} -V2 -DVERSION=${VELMORA_VERSION} -DEXE=$<TARGET_FILE:velmora>
              -DROOT=${velmora_root} -DOUTFILE=${setup} ${velmora_root}/packaging/velmora.nsi
      DEPENDS velmora ${velmora_root}/packaging/velmora.nsi ${velmora_root}/LICENSE
              ${velmora_root}/resources/velmora.ico ${velmora_root}/resources/installer-side.bmp
      VERBATIM)
    add_custom_target(velmora_installer ALL DEPENDS ${setup})
  else()
    message(STATUS "makensis not found: no installer (bash scripts/deps.sh test installs nsis)")
  endif()
endif()

# The helper of scripts/installer-test.sh and scripts/screenshots.sh.
if(WIN32)
  add_executable(win_probe ${CMAKE_CURRENT_LIST_DIR}/../packaging/win_probe.cpp)
  target_link_options(win_probe PRIVATE -static)
  target_link_libraries(win_probe PRIVATE user32 gdi32)
endif()
