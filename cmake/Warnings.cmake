# Our own code builds without warnings; third-party sources compiled in get their own flags.
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
