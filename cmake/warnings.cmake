# The warnings every target of ours builds with.
function(layer_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
        if(LAYER_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual -Wformat=2
            -Wundef -Wnull-dereference -Wimplicit-fallthrough)
        if(LAYER_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()
