# Warnings for our own targets only; third-party headers come in as SYSTEM includes.
add_library(vistaloom_warnings INTERFACE)
target_compile_options(vistaloom_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
