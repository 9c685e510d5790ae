# shellcheck shell=bash disable=SC2034
# Helpers the CI lanes share; each lane sources this file and runs on its own.

# Installs each Debian package that is not installed yet, updating the lists
# once. Each lane calls it once, before it does anything else: with
# PIXFOLD_CI_INSTALL_ONLY set the lane ends there, which is how .ci/run
# installs every lane's packages before it runs lanes side by side.
need_packages() {  # package...
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed || missing+=("$package")
    done
    if ((${#missing[@]})); then
        if [[ -z ${PIXFOLD_CI_APT_UPDATED:-} ]]; then
            apt-get update -qq
            export PIXFOLD_CI_APT_UPDATED=1
        fi
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    if [[ -n ${PIXFOLD_CI_INSTALL_ONLY:-} ]]; then
        exit 0
    fi
}

# What the native test suite uses besides the compiler and CMake; without
# them its tests would be skipped.
TEST_PACKAGES=(cmake ninja-build g++ libgtest-dev binutils file mandoc groff-base netpbm imagemagick python3-pil
               libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev strace util-linux)

lane() { printf '\n=== %s\n' "$1"; }

# Debian's own rules for links and files in sticky world-writable folders
# (systemd's defaults), which a container may start without; the tests of
# writing outputs hold the commands to them where they are on.
sysctl -q -w fs.protected_symlinks=1 fs.protected_regular=1 2>/dev/null || true

# Writes each code block of one README section (a "## " heading, or a "### "
# one for a part of a section) to <folder>/NN.<language> (sh when it names
# none), and to <folder>/NN.name the "### " heading it stands under and the
# line of text just before it, without its colon.
readme_blocks() {  # section heading, folder
    mkdir -p "$2"
    awk -v heading="$1" -v out="$2" '
        BEGIN { level = index(heading, " ") - 1 }
        /^#+ / {
            this_level = index($0, " ") - 1
            if ($0 == heading) { in_section = 1; next }
            if (this_level <= level) { in_section = 0 }
        }
        !in_section { next }
        /^```/ && !in_block {
            in_block = 1; count++
            language = substr($0, 4)
            file = sprintf("%s/%02d.%s", out, count, language == "" ? "sh" : language)
            printf "%s: %s\n", subheading, label > sprintf("%s/%02d.name", out, count)
            printf "" > file
            next
        }
        /^```/ { in_block = 0; close(file); next }
        in_block { print > file; next }
        /^### / { subheading = substr($0, 5) }
        NF { label = $0; sub(/:$/, "", label) }
    ' README.md
}

# The shell lines of one README section's code blocks, exactly as a reader
# copies them, one a line.
readme_commands() {  # section heading
    local folder file
    folder=$(mktemp -d)
    readme_blocks "$1" "$folder"
    for file in "$folder"/*; do
        case $file in *.sh) cat "$file" ;; esac
    done
    rm -rf "$folder"
}

# Runs each command line in its own shell, showing it first; the first that
# fails ends the lane.
run_as_written() {  # command lines...
    local command
    for command in "$@"; do
        echo "+ $command"
        bash -e -c "$command"
    done
}

# The python3 that can import all the modules named: Debian's Pillow and
# numpy need not be in the python3 found first.
python_with() {  # module...
    local modules python
    modules=$(IFS=,; echo "${*:-sys}")
    for python in python3 /usr/bin/python3; do
        if "$python" -c "import $modules" 2>/dev/null; then
            command -v "$python"
            return
        fi
    done
    return 1
}

# A cross build with a toolchain file of cmake/toolchains, warnings as errors,
# GoogleTest built from Debian's sources for the target, and the whole suite
# run under the toolchain's emulator.
cross_build() {  # toolchain build_dir test_jobs
    cmake -S . -B "$2" --toolchain "cmake/toolchains/$1.cmake" \
        -DPIXFOLD_GOOGLETEST_SOURCE_DIR=/usr/src/googletest -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build "$2" -j
    ctest --test-dir "$2" --output-on-failure --no-tests=error -j "$3"
}
