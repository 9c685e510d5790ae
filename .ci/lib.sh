# Helpers the CI lanes share; each lane sources this file and runs on its own.

# Installs each Debian package that is not installed yet, updating the lists once.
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
}

lane() { printf '\n=== %s\n' "$1"; }
