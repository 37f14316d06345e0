# The fuzz targets and the source of each one's entry, for the fuzz build
# and for the replay of their corpora in the ordinary build.
set(VLMZT_FUZZ_TARGETS ply project edits)
set(VLMZT_FUZZ_SOURCE_ply FuzzPlyReader.cpp)
set(VLMZT_FUZZ_SOURCE_project FuzzProjectFile.cpp)
set(VLMZT_FUZZ_SOURCE_edits FuzzEditsFile.cpp)
