# Run by CPack in the package's staging tree before the .deb is made: the
# manual pages and the changelog compressed as Debian's policy asks (gzip -9,
# with no name or time stored, so two builds give the same bytes).
file(GLOB_RECURSE staged_docs
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/intro/changelog")
foreach(doc IN LISTS staged_docs)
  execute_process(COMMAND gzip -9nf "${doc}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${doc} failed")
  endif()
endforeach()
