# Run by CPack on the staged files before it makes the Debian package.
#
# Debian keeps the programs of games in /usr/games, not /usr/bin.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT EXISTS "${staged}/usr/bin/mavle")
    message(FATAL_ERROR "the staged package has no usr/bin/mavle (in ${staged})")
endif()
file(MAKE_DIRECTORY "${staged}/usr/games")
file(RENAME "${staged}/usr/bin/mavle" "${staged}/usr/games/mavle")
file(GLOB left "${staged}/usr/bin/*")
if(NOT left)
    file(REMOVE_RECURSE "${staged}/usr/bin")
endif()

# This package is made outside Debian's archive: there is no request for
# packaging to close with its first changelog entry.
file(WRITE "${staged}/usr/share/lintian/overrides/mavle"
    "mavle: initial-upload-closes-no-bugs\n")
