# Warning flags shared by every target of the project (not by third-party code).
function(td_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
