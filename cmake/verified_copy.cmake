# cmake -P script: copies SOURCE to DESTINATION only when its SHA-256 is SHA256, so
# that the build embeds exactly the file it was made for.
# Inputs: SOURCE, DESTINATION, SHA256.
if(NOT EXISTS ${SOURCE})
  message(FATAL_ERROR "${SOURCE} is missing: install the front end's packages (tools/install-deps.sh)")
endif()
file(SHA256 ${SOURCE} actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${SOURCE} has SHA-256 ${actual}, not ${SHA256}: not the file this build embeds")
endif()
file(COPY_FILE ${SOURCE} ${DESTINATION} ONLY_IF_DIFFERENT)
