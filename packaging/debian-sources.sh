# Fetches Debian source packages for the cross builds (sourced by windows/ and web/build-deps.sh),
# without touching /etc/apt: a private apt state in WORKDIR/apt reads the system's own archive
# entries as deb-src, and the sources unpack into WORKDIR.
#
#   debian_sources WORKDIR LOG PACKAGE=VERSION...
debian_sources() {
    local work=$1 log=$2
    shift 2
    local apt_dir="$work/apt" f
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
                    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
                    -o "Dir::State::Lists=$apt_dir/lists"
                    -o "Dir::Cache=$apt_dir/cache"
                    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
                    -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
    apt-get "${apt_opts[@]}" update >>"$log" 2>&1
    (cd "$work" && apt-get "${apt_opts[@]}" source --only-source "$@" >>"$log" 2>&1)
}
