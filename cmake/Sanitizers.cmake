# AddressSanitizer + UndefinedBehaviorSanitizer for every target; any report
# fails the run instead of printing and carrying on.
set(SOLIDPROPS_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${SOLIDPROPS_SANITIZER_FLAGS})
add_link_options(${SOLIDPROPS_SANITIZER_FLAGS})
