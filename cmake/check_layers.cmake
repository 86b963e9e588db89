# The layer rule, checked on every build: cmake -DROOT=<source dir> -P cmake/check_layers.cmake
#
#   base <- platform <- core <- imaging <- {collections, settings, wallpaper, listwindow, search} <- app
#
# platform/win32 and platform/fake see only the platform interfaces. ui/ sees core and
# platform/win32, but not the application's state or its dispatcher: the kit runs messages
# through core/message_guard.h. A subsystem's Win32 files (*_window.*, *_win32.cpp) may also use ui/ and
# platform/win32; its other files are portable and include no Windows header.
cmake_minimum_required(VERSION 3.25)

set(subsystems collections settings wallpaper listwindow search)
set(windows_headers windows.h commctrl.h commdlg.h shellapi.h shlobj.h objbase.h wincodec.h
    uxtheme.h windowsx.h)

file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/base/* ${ROOT}/platform/* ${ROOT}/core/* ${ROOT}/imaging/* ${ROOT}/ui/* ${ROOT}/app/*
     ${ROOT}/collections/* ${ROOT}/settings/* ${ROOT}/wallpaper/* ${ROOT}/listwindow/* ${ROOT}/search/*)
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")

set(failures "")
foreach(file IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  get_filename_component(name "${file}" NAME)
  set(win32_file FALSE)
  if(name MATCHES "(_window\\.(h|cpp)|_win32\\.cpp)$")
    set(win32_file TRUE)
  endif()

  # What this file may include, as path prefixes, and the files among them it may not.
  set(denied "")
  if(file MATCHES "^platform/(win32|fake)/")
    string(REGEX MATCH "^platform/[^/]+" own "${file}")
    set(allowed base/ "platform/[^/]+$" ${own}/)
  elseif(layer STREQUAL "base")
    set(allowed base/)
  elseif(layer STREQUAL "platform")
    set(allowed base/ "platform/[^/]+$")
  elseif(layer STREQUAL "core")
    set(allowed base/ "platform/[^/]+$" core/)
  elseif(layer STREQUAL "imaging")
    set(allowed base/ "platform/[^/]+$" core/ imaging/)
  elseif(layer STREQUAL "ui")
    set(allowed base/ "platform/[^/]+$" platform/win32/ core/ ui/ resources/)
    set(denied core/app_state.h core/dispatcher.h)
  elseif(layer STREQUAL "app")
    set(allowed base/ platform/ core/ imaging/ ui/ resources/ collections/ settings/ wallpaper/
        listwindow/ search/ app/)
  else()
    set(allowed base/ "platform/[^/]+$" core/ imaging/ ${layer}/)
  endif()
  if(win32_file AND NOT layer STREQUAL "app")
    list(APPEND allowed platform/win32/)
    if(NOT layer STREQUAL "imaging")
      list(APPEND allowed ui/ resources/)
    endif()
  endif()
  set(portable FALSE)
  if(NOT win32_file AND layer MATCHES "^(base|platform|core|imaging|collections|settings|wallpaper|listwindow|search)$"
     AND NOT file MATCHES "^platform/win32/")
    set(portable TRUE)
  endif()

  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" target "${line}")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<")
      string(TOLOWER "${target}" lower)
      if(portable AND lower IN_LIST windows_headers)
        string(APPEND failures "  ${file}: includes <${target}>, but it is portable logic\n")
      endif()
      continue()
    endif()
    set(ok FALSE)
    if(target IN_LIST denied)
      string(APPEND failures "  ${file}: includes \"${target}\", which the ${layer} layer may not use\n")
      continue()
    endif()
    foreach(prefix IN LISTS allowed)
      if(target MATCHES "^${prefix}")
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND failures "  ${file}: includes \"${target}\", which the ${layer} layer may not use\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that break the layer rule:\n${failures}")
endif()
