# Writes the release history of ReleaseNotes.cmake in the three forms the package carries:
# BREVAK_RELEASES_XML (the metainfo's <releases>), and in <folder> the changelog (changelog.gz)
# and the Debian changelog of the package's versions (changelog.Debian.gz), both gzipped the way
# Debian keeps them (-9, no name or time, so the same notes give the same bytes).
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseNotes.cmake)

function(brevak_write_release_notes folder version debian_revision maintainer)
  list(GET BREVAK_RELEASES 0 newest)
  if(NOT newest STREQUAL version)
    message(FATAL_ERROR "The project's version ${version} is not the newest release in "
                        "packaging/ReleaseNotes.cmake (${newest}): add its notes there")
  endif()
  set(xml "")
  set(changelog "")
  set(debian_changelog "")
  foreach(release IN LISTS BREVAK_RELEASES)
    set(date ${BREVAK_RELEASE_${release}_DATE})
    if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$" OR NOT BREVAK_RELEASE_${release}_NOTES)
      message(FATAL_ERROR "Release ${release} needs a date (yyyy-mm-dd) and notes in packaging/ReleaseNotes.cmake")
    endif()
    # The Debian changelog's date form (RFC 5322), at noon UTC of the release day.
    execute_process(COMMAND date -u -R -d "${date} 12:00 UTC" OUTPUT_VARIABLE rfc_date
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND xml "    <release version=\"${release}\" date=\"${date}\">\n"
                      "      <description>\n        <ul>\n")
    string(APPEND changelog "${release} (${date})\n\n")
    foreach(note IN LISTS BREVAK_RELEASE_${release}_NOTES)
      string(APPEND xml "          <li>${note}</li>\n")
      string(APPEND changelog "  * ${note}\n")
    endforeach()
    string(APPEND xml "        </ul>\n      </description>\n    </release>\n")
    string(APPEND changelog "\n")
    # Each release was packaged once; only the newest may have been packaged again since.
    set(revision 1)
    if(release STREQUAL newest)
      set(revision ${debian_revision})
    endif()
    string(APPEND debian_changelog
      "brevak-config (${release}-${revision}) unstable; urgency=medium\n\n"
      "  * Package of release ${release}; its notes are in changelog.gz.\n\n"
      " -- ${maintainer}  ${rfc_date}\n\n")
  endforeach()
  string(STRIP "${xml}" xml)
  set(BREVAK_RELEASES_XML "${xml}" PARENT_SCOPE)
  brevak_write_gzipped(${folder}/changelog "${changelog}")
  brevak_write_gzipped(${folder}/changelog.Debian "${debian_changelog}")
endfunction()

# Writes <file>.gz holding the text with one newline at its end.
function(brevak_write_gzipped file text)
  string(STRIP "${text}" text)
  file(WRITE ${file} "${text}\n")
  execute_process(COMMAND gzip -9 -n -c ${file} OUTPUT_FILE ${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endfunction()
