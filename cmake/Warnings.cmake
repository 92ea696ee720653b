# Warning flags for the project's own targets. System headers (GTK 2, GLib)
# come in through imported targets and stay quiet.
function(dorovozez_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(DOROVOZEZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
