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

# Starts a part of a lane, saying how far into the lane it starts: seconds on
# the clock, and processor seconds of the lane's finished commands.
lane() {  # title
    local times processor
    times=$(mktemp)
    times > "$times"  # in this shell, not a subshell, to see its children's times
    processor=$(awk 'END { for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); total += 60 * t[1] + t[2] }
                           printf "%.0f", total }' "$times")
    rm -f "$times"
    printf '\n=== %s [at %s s, %s s of processor time]\n' "$1" "$SECONDS" "$processor"
}

# Debian's own rules for links and files in sticky world-writable folders
# (systemd's defaults), which a container may start without; the tests of
# writing outputs hold the commands to them where they are on.
sysctl -q -w fs.protected_symlinks=1 fs.protected_regular=1 2>/dev/null || true

# The code blocks CI runs are marked in the Markdown pages: the line right
# before a block's opening fence is the comment "<!-- ci: <tag> [<word>...] -->",
# which GitHub does not show. Each tag, with the page that holds its blocks,
# and the lane that runs them:
CI_BLOCKS=(
    "README.md setup"                # .ci/readme: Setting up, run as written
    "README.md quick-start"          # .ci/readme: exactly two commands
    "README.md round-trip"           # .ci/readme: the round trip and install
    "README.md page"                 # .ci/web: building the page
    "docs/building.md cross-build"   # .ci/other-systems: the arm64 and Windows builds
    "docs/recipes.md recipe"         # .ci/recipes: a recipe; "two-tone" runs it only on pictures
                                     # of two tones, where dithering has nothing to do
    "docs/firmware.md file"          # .ci/firmware: the file named, shown whole
    "docs/firmware.md firmware"      # .ci/firmware: the example's commands
)

# Writes each code block of a page marked with the tag, in the page's order,
# to <folder>/NN.<language> (sh when the fence names none); the words after
# the tag to <folder>/NN.words, and the heading the block stands under and
# the line of text just before it to <folder>/NN.name.
marked_blocks() {  # page, tag, folder
    mkdir -p "$3"
    awk -v tag="$2" -v out="$3" '
        /^```/ && !in_block {
            in_block = 1
            if (marked) {
                marked = 0; count++; keep = 1
                language = substr($0, 4); sub(/ .*/, "", language)
                file = sprintf("%s/%02d.%s", out, count, language == "" ? "sh" : language)
                printf "%s: %s\n", heading, label > sprintf("%s/%02d.name", out, count)
                printf "%s\n", words > sprintf("%s/%02d.words", out, count)
                printf "" > file
            }
            next
        }
        /^```/ { in_block = 0; if (keep) { close(file) } keep = 0; next }
        in_block { if (keep) { print > file } next }
        marked = 0
        /^<!-- ci: .* -->$/ {
            split(substr($0, 10, length($0) - 13), found, " ")
            if (found[1] == tag) {
                marked = 1
                words = substr($0, 10 + length(tag), length($0) - 13 - length(tag))
                sub(/^ /, "", words); sub(/ $/, "", words)
            }
            next
        }
        /^#+ / { heading = $0; sub(/^#+ /, "", heading) }
        NF { label = $0; sub(/:$/, "", label) }
    ' "$1"
}

# The shell lines of a page's code blocks marked with the tag, exactly as a
# reader copies them, one a line.
marked_commands() {  # page, tag
    local folder file
    folder=$(mktemp -d)
    marked_blocks "$1" "$2" "$folder"
    for file in "$folder"/*; do
        case $file in *.sh) cat "$file" ;; esac
    done
    rm -rf "$folder"
}

# Fails, naming each, on a marker in a page of the repository that no lane
# runs (its page and tag are not in CI_BLOCKS), on a marker that no code
# block follows, and on an entry of CI_BLOCKS that marks no block.
check_markers() {
    local entry page tag failed=0
    declare -A known=() used=()
    for entry in "${CI_BLOCKS[@]}"; do
        known[$entry]=1
    done
    while IFS=: read -r page line tag; do
        if [[ -z ${known["$page $tag"]:-} ]]; then
            echo "$page:$line: no CI lane runs the blocks marked \"$tag\"" >&2
            failed=1
        fi
        used["$page $tag"]=1
        if [[ $(sed -n "$((line + 1))p" "$page") != '```'* ]]; then
            echo "$page:$line: no code block right after the marker" >&2
            failed=1
        fi
    done < <(git ls-files '*.md' | xargs awk '/^<!-- ci: .* -->$/ {
                 split(substr($0, 10, length($0) - 13), found, " ")
                 print FILENAME ":" FNR ":" found[1] }')
    for entry in "${CI_BLOCKS[@]}"; do
        if [[ -z ${used[$entry]:-} ]]; then
            echo "${entry%% *}: no block is marked \"${entry#* }\"" >&2
            failed=1
        fi
    done
    return "$failed"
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
