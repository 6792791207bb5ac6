# Warnings for the project's own targets.
function(ekyc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
