# cmake -DROOT=<sources> -DVERSION=<v> -DDATE=<yyyy-mm-dd> -DSTAGE=<folder>
#       -DOUTPUT=<solidprops-v.tar.gz> -P MakeOctavePackage.cmake
#
# Lays out the Octave package in STAGE/solidprops-<v> and packs it:
# DESCRIPTION, COPYING, NEWS, INDEX; inst/ with the toolbox's m-files (help
# texts and built-in tests) but build_solidprops, which builds from a source
# tree, and the m-files of help of the compiled entry points, and
# inst/private/ with the functions only the toolbox calls; src/ with
# the core's and the entry points' sources, their help texts and built-in
# tests (which pkg install puts beside the .oct files), and the Makefile that
# pkg install runs with the flags it reads.
#
# An m-file of help named as a .oct would shadow it wherever it is the
# current folder, as in pkg test: there solidprops would be a script.
set(name solidprops-${VERSION})
set(top ${STAGE}/${name})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${top}/inst ${top}/src/core ${top}/src/host)

set(PROJECT_VERSION ${VERSION})
set(SOLIDPROPS_PACKAGE_DATE ${DATE})
configure_file(${ROOT}/octave/DESCRIPTION.in ${top}/DESCRIPTION @ONLY)
configure_file(${ROOT}/LICENSE ${top}/COPYING COPYONLY)
file(COPY ${ROOT}/octave/NEWS ${ROOT}/octave/INDEX DESTINATION ${top})

file(GLOB mfiles ${ROOT}/toolbox/*.m)
set(entries solidprops solidpropsMeshMex solidpropsReadMex solidpropsHessianMex)
list(JOIN entries "|" entry_names)
list(FILTER mfiles EXCLUDE REGEX "/(build_solidprops|${entry_names})\\.m$")
file(COPY ${mfiles} DESTINATION ${top}/inst)
file(COPY ${ROOT}/toolbox/private DESTINATION ${top}/inst
  FILES_MATCHING PATTERN "*.m")

file(COPY ${ROOT}/octave/src/Makefile ${ROOT}/cmake/fp_flags.txt
  DESTINATION ${top}/src)
file(COPY ${ROOT}/core/ DESTINATION ${top}/src/core
  FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "sources.txt")
foreach(file IN ITEMS gateways.h gateway_checks.h gateway_checks.cpp
                      mex_api.h octave_host.h solidprops_native.cpp
                      mesh_native.cpp read_gateway.h read_native.cpp
                      hessian_gateway.h hessian_native.cpp)
  file(COPY ${ROOT}/host/${file} DESTINATION ${top}/src/host)
endforeach()
file(COPY ${ROOT}/mesh_files/ DESTINATION ${top}/src/mesh_files
  FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "CMakeLists.txt" EXCLUDE)
foreach(entry IN LISTS entries)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${ROOT}/toolbox/${entry}.m
    -DOUTPUT=${top}/src/${entry}_help.h -DTESTS=${top}/src/${entry}.cc-tst
    -P ${ROOT}/cmake/WriteOctaveHelp.cmake
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# A fixed time stamp and file order: the same sources give the same archive.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${top}/*)
list(SORT files)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${OUTPUT}
    --mtime=${DATE} -- ${files}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
