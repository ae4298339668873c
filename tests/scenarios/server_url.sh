# Sourced by the scenario runners that start servers of their own.
# url_in OUT LOG: waits for a server's "http://127.0.0.1:PORT" line in OUT and prints the URL; when
# none comes, shows LOG and fails.
url_in() {
    local found=""
    for _ in $(seq 1 100); do
        found=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$1" || true)
        [ -n "$found" ] && break
        sleep 0.05
    done
    if [ -z "$found" ]; then
        echo "a server did not start:" >&2
        cat "$2" >&2
        exit 1
    fi
    echo "$found"
}
