// One run of the host test cases through a gateway, the same code in every
// program that hosts the gateway with the stand-in host of tests/host: the
// Linux program links both in, the Windows harness loads solidprops.mexw64
// and runs the stand-in as libmx.dll and libmex.dll.
//
// Every program writes the same transcript of what the gateway did and gave
// (host calls, errors, every result as bit patterns), so that comparing two
// transcripts byte for byte compares the two builds bit for bit.
#ifndef SOLIDPROPS_TESTS_WINDOWS_HOST_CASE_RUNNER_H
#define SOLIDPROPS_TESTS_WINDOWS_HOST_CASE_RUNNER_H

#include "tests/host/stand_in_host.h"

#include <string>

namespace solidprops::hostcases {

/// Runs, through gateway:
///   - the calls that must be accepted, and every call of the shared table of
///     refused calls (tests/support/refused_calls.h, which the Octave tests
///     run too) at each of its result counts, each refused one followed by a
///     good call;
///   - the vertex count at its limit, which needs arrays larger than any
///     host can hold;
///   - generated meshes (closed and not, special values, shared and repeated
///     vertex numbers), whose results must also equal, bit for bit, those of
///     every evaluation path of the core linked into this program.
/// Prints each failed check, writes the transcript and returns the exit
/// status: 0 when every check passed.
int runHostCases(standin::Gateway gateway, const std::string &transcriptPath);

/// The same for solidpropsMeshMex: its accepted calls of both forms at
/// every result count, against the models of tests/support/mesh_calls.h
/// and, for the mesh form, every evaluation path of the core linked into
/// this program; every call of its refused-call table, each followed by a
/// good call.
int runMeshHostCases(standin::Gateway gateway,
                     const std::string &transcriptPath);

/// The same for solidpropsReadMex: a small OFF file, written beside the
/// transcript, read at every result count and with a scale, against its
/// vertex and face lists; and refused calls, each followed by a good call.
int runReadHostCases(standin::Gateway gateway,
                     const std::string &transcriptPath);

/// The same for solidpropsHessianMex: its accepted calls of both forms
/// (W given and W = []) at every result count and with both summations,
/// against the core's Hessian operation linked into this program; every
/// call of its refused-call table, each followed by a good call.
int runHessianHostCases(standin::Gateway gateway,
                        const std::string &transcriptPath);

} // namespace solidprops::hostcases

#endif // SOLIDPROPS_TESTS_WINDOWS_HOST_CASE_RUNNER_H
