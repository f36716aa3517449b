# Warnings are errors in our own code.
function(voltrane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                         -Wnon-virtual-dtor -Wcast-qual -Wformat=2 -Werror)
endfunction()
