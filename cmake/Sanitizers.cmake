# Address + undefined-behaviour sanitizers for every target when VISTALOOM_SANITIZE is on.
# The test command builds this way; see scripts/test.sh.
if(VISTALOOM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer needs coverage from the engine itself, not only from the fuzz harness.
if(VISTALOOM_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
