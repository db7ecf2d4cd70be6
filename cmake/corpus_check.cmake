# Run by CTest as corpus_folder: a missing corpus shows as a skipped test in every run, since the
# test binaries only skip their corpus cases and still pass.
if(IS_DIRECTORY "${GAEB_CORPUS_DIR}")
  message(STATUS "GAEB_CORPUS_DIR: ${GAEB_CORPUS_DIR}")
else()
  message(STATUS "GAEB_CORPUS_DIR is not a folder (${GAEB_CORPUS_DIR}): corpus cases skipped")
endif()
