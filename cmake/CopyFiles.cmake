# solidprops_copy_files(<out_var> <dir> <file>...): copies each file into dir
# whenever it changes, so that a build folder holds a usable toolbox or
# package; out_var gets the copies, for a target to depend on.
function(solidprops_copy_files out_var dir)
  set(copies)
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${dir}/${name}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND copies ${dir}/${name})
  endforeach()
  set(${out_var} ${copies} PARENT_SCOPE)
endfunction()
