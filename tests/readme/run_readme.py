#!/usr/bin/python3
"""Runs the quick-start blocks of README.md, each in its own host.

A block runs when the line before its opening fence is
<!-- run: ROLE -->. The roles, by host:
  octave          Octave, in a scratch folder holding part.stl and the
                  package archive, with a scratch HOME (pkg install -local
                  writes there)
  python-setup    bash, in a copy of the sources that the package needs
  python          the interpreter that python-setup installed into
                  (venv/bin/python), in the folder of part.stl
  cpp-install     bash, in a folder where build/release is the build
  cpp-cmake       written as CMakeLists.txt of a new project
  cpp             written as main.cpp of that project
  cpp-build       bash, in that project's folder, holding part.stl
  program         bash, in that folder, with the install's bin/ (where
                  cpp-install put the solidprops program) first on PATH
Every block of the host given runs, in README order; a block that fails,
or a host with no block, fails the test. Scratch HOME for all but the
compilers' own settings.

Usage: run_readme.py README HOST WORK [NAME=VALUE ...]
  HOST octave:  octave=<octave-cli> package=<tarball> part=<stl>
  HOST python:  python=<python3> source=<tree> part=<stl>
  HOST cpp:     build=<build dir> part=<stl>
"""
import os
import re
import shutil
import subprocess
import sys

MARK = re.compile(r"^<!-- run: ([a-z-]+) -->\s*$")
FENCE = re.compile(r"^```")


def blocks(readme):
    """(role, text) of every marked block, in order."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        mark = MARK.match(lines[i])
        if mark and i + 1 < len(lines) and FENCE.match(lines[i + 1]):
            end = i + 2
            while end < len(lines) and not FENCE.match(lines[end]):
                end += 1
            if end == len(lines):
                sys.exit(f"{readme}: the block after line {i + 1} never ends")
            found.append((mark.group(1), "\n".join(lines[i + 2:end]) + "\n"))
            i = end
        elif mark:
            sys.exit(f"{readme}:{i + 1}: a run mark not followed by a block")
        i += 1
    return found


def run(what, command, cwd, env):
    print(f"== {what} (in {cwd})\n{command if isinstance(command, str) else ' '.join(command)}",
          flush=True)
    if isinstance(command, str):
        command = "set -e\n" + command  # a failing line fails the block
    done = subprocess.run(command, cwd=cwd, env=env, shell=isinstance(command, str),
                          executable="/bin/bash" if isinstance(command, str) else None,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(done.stdout, flush=True)
    if done.returncode != 0:
        sys.exit(f"FAIL: {what} exited with {done.returncode}")
    return done.stdout


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def main():
    readme, host, work = sys.argv[1:4]
    args = dict(a.split("=", 1) for a in sys.argv[4:])
    roles = {"octave": ["octave"],
             "python": ["python-setup", "python"],
             "cpp": ["cpp-install", "cpp-cmake", "cpp", "cpp-build",
                     "program"]}[host]
    chosen = [(r, t) for r, t in blocks(readme) if r in roles]
    for role in roles:
        if not any(r == role for r, _ in chosen):
            sys.exit(f"FAIL: README.md has no block marked run: {role}")

    fresh(work)
    env = dict(os.environ)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                 "OCTAVE_INITFILE", "PYTHONPATH"):
        env.pop(name, None)
    env["HOME"] = fresh(os.path.join(work, "home"))
    env.setdefault("OMP_NUM_THREADS", "4")
    here = fresh(os.path.join(work, "run"))
    shutil.copy(args["part"], os.path.join(here, "part.stl"))

    if host == "octave":
        shutil.copy(args["package"], here)
        for k, (_, text) in enumerate(chosen):
            out = run(f"Octave block {k + 1}",
                      [args["octave"], "-H", "-q", "--norc", "--eval", text], here, env)
            if "error:" in out:
                sys.exit(f"FAIL: Octave block {k + 1} printed an error")
    elif host == "python":
        clone = fresh(os.path.join(work, "clone"))
        source = args["source"]
        for name in ("pyproject.toml", "setup.py", "MANIFEST.in"):
            shutil.copy(os.path.join(source, name), clone)
        for name in ("python", "core", "host", "mesh_files"):
            shutil.copytree(os.path.join(source, name), os.path.join(clone, name))
        os.makedirs(os.path.join(clone, "cmake"))
        shutil.copy(os.path.join(source, "cmake", "fp_flags.txt"),
                    os.path.join(clone, "cmake"))
        python = os.path.join(clone, "venv", "bin", "python")
        for k, (role, text) in enumerate(chosen):
            if role == "python-setup":
                run(f"shell block {k + 1}", text, clone, env)
            else:
                run(f"Python block {k + 1}", [python, "-c", text], here, env)
    else:
        # build/release, as the README names the release build.
        root = fresh(os.path.join(work, "root"))
        os.makedirs(os.path.join(root, "build"))
        os.symlink(os.path.abspath(args["build"]), os.path.join(root, "build", "release"))
        for k, (role, text) in enumerate(chosen):
            if role == "cpp-install":
                run(f"shell block {k + 1}", text, root, env)
            elif role == "cpp-cmake":
                open(os.path.join(here, "CMakeLists.txt"), "w").write(text)
            elif role == "cpp":
                open(os.path.join(here, "main.cpp"), "w").write(text)
            elif role == "program":
                program_env = dict(env, PATH=os.path.join(env["HOME"], "solidprops", "bin")
                                   + os.pathsep + env["PATH"])
                run(f"shell block {k + 1}", text, here, program_env)
            else:
                run(f"shell block {k + 1}", text, here, env)
    print("== every block ran")


main()
