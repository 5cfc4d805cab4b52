# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every date in the
# .deb is SOURCE_DATE_EPOCH's, set here from the source when the builder has not
# set it (cmake/source_date_epoch.cmake).
include(${CPACK_QUIB_SOURCE_DIR}/cmake/source_date_epoch.cmake)
quib_source_date_epoch(epoch ${CPACK_QUIB_SOURCE_DIR})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
