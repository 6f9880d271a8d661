# notavo_windows_icon(<target> <picture base> <size>...): gives a Windows
# executable the icon made from assets/icons/<base>-<size>.png, shown by
# Explorer and the Start menu.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(notavo_windows_icon target base)
  set(pictures)
  foreach(size IN LISTS ARGN)
    list(APPEND pictures ${CMAKE_SOURCE_DIR}/assets/icons/${base}-${size}.png)
  endforeach()
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  set(script ${CMAKE_SOURCE_DIR}/packaging/windows/make_icon.py)
  add_custom_command(OUTPUT ${icon}
    COMMAND Python3::Interpreter ${script} ${icon} ${pictures}
    DEPENDS ${pictures} ${script})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  file(WRITE ${rc} "1 ICON \"${icon}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
  target_sources(${target} PRIVATE ${rc})
endfunction()
