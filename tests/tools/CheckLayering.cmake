# Fails when an include crosses the library's layering.
#
#   cmake -DROOT=<tree> -P CheckLayering.cmake
#
# Kernel headers include only their own folder and the ones before it:
#   foundation < extension < entities/{core < bounds < sampling < curve <
#   surface < points < linear < arcs < intersect} < splines/{base < polyline <
#   composite < offset < nurbs} < io.
# Kernel sources may include any kernel header (the kernel is one target).
# Nothing in kernel/ includes platform/ or api/, except that the extension
# bridge uses the header-only platform/dynlib/. Nothing in platform/ includes
# api/. Inside platform/, each stand-in keeps to its own folder, with two
# edges allowed on purpose: the engine borrows the runtime's text conversions
# (code page, UTF-8/UTF-16), and the host's values are runtime references.

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: pass -DROOT=<source tree>")
endif()

set(ENTITY_ORDER core bounds sampling curve surface points linear arcs intersect)
set(SPLINE_ORDER base polyline composite offset nurbs)

# Rank of a kernel folder, lowest first; -1 when it is not one.
function(kernel_rank path out)
  set(rank -1)
  if(path MATCHES "^kernel/foundation/")
    set(rank 0)
  elseif(path MATCHES "^kernel/extension/")
    set(rank 1)
  elseif(path MATCHES "^kernel/entities/([a-z]+)/")
    list(FIND ENTITY_ORDER "${CMAKE_MATCH_1}" i)
    if(i GREATER_EQUAL 0)
      math(EXPR rank "10 + ${i}")
    endif()
  elseif(path MATCHES "^kernel/splines/([a-z]+)/")
    list(FIND SPLINE_ORDER "${CMAKE_MATCH_1}" i)
    if(i GREATER_EQUAL 0)
      math(EXPR rank "30 + ${i}")
    endif()
  elseif(path MATCHES "^kernel/io/")
    set(rank 50)
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Empty when `file` may include `target`, else the reason it may not.
function(include_verdict file target out)
  set(why "")
  if(file MATCHES "^kernel/")
    if(target MATCHES "^api/")
      set(why "the kernel never includes api/")
    elseif(target MATCHES "^platform/")
      if(NOT (file MATCHES "^kernel/extension/" AND target MATCHES "^platform/dynlib/"))
        set(why "the kernel includes platform/ only as the extension bridge's platform/dynlib/")
      endif()
    elseif(target MATCHES "^kernel/")
      kernel_rank("${file}" from)
      kernel_rank("${target}" to)
      if(from LESS 0)
        set(why "the file lies outside the kernel's folders")
      elseif(to LESS 0)
        set(why "the included header lies outside the kernel's folders")
      elseif(file MATCHES "\\.h$" AND to GREATER from)
        set(why "a kernel header includes only its own folder and the ones before it")
      endif()
    endif()
  elseif(file MATCHES "^platform/([a-z]+)/")
    set(own "${CMAKE_MATCH_1}")
    if(target MATCHES "^api/")
      set(why "platform/ never includes api/")
    elseif(target MATCHES "^platform/([a-z]+)/")
      set(other "${CMAKE_MATCH_1}")
      if(NOT other STREQUAL own
         AND NOT (own STREQUAL "engine" AND other STREQUAL "runtime")
         AND NOT (own STREQUAL "host" AND other STREQUAL "runtime"))
        set(why "platform/${own}/ may not include platform/${other}/")
      endif()
    endif()
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}"
     "${ROOT}/kernel/*.h" "${ROOT}/kernel/*.cpp"
     "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp"
     "${ROOT}/api/*.h" "${ROOT}/api/*.cpp")

set(count 0)
foreach(file IN LISTS files)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](kernel|platform|api)/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" target "${line}")
    include_verdict("${file}" "${target}" why)
    if(why)
      message("${file}: includes ${target}: ${why}")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()

if(count GREATER 0)
  message(FATAL_ERROR "${count} include(s) break the layering")
endif()
list(LENGTH files n)
message(STATUS "layering holds over ${n} files")
