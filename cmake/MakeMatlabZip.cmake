# cmake -DROOT=<sources> -DLIBRARIES=<a.mexw64;b.mexw64> -DSTAGE=<folder>
#       -DOUTPUT=<solidprops-v-win64.zip> -P MakeMatlabZip.cmake
#
# The download for MATLAB on Windows: one folder solidprops/ to unzip and
# add to the path, with the Windows libraries, the toolbox's m-files (the
# help texts of the libraries among them) and Contents.m, LICENSE and
# README.txt, and private/ with the functions only the toolbox calls.
# build_solidprops stays out: it builds from a source tree.
set(top ${STAGE}/solidprops)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${top})
file(COPY ${LIBRARIES} DESTINATION ${top})
file(GLOB mfiles ${ROOT}/toolbox/*.m)
list(FILTER mfiles EXCLUDE REGEX "/build_solidprops\\.m$")
file(COPY ${mfiles} ${ROOT}/LICENSE DESTINATION ${top})
file(COPY ${ROOT}/toolbox/private DESTINATION ${top}
  FILES_MATCHING PATTERN "*.m")
configure_file(${ROOT}/octave/README-matlab.txt ${top}/README.txt COPYONLY)

file(GLOB_RECURSE files RELATIVE ${STAGE} ${top}/*)
list(SORT files)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip
    --mtime=2026-12-21 -- ${files}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
