"""HTTP server for the version-upgrade tests, on 127.0.0.1 only.

Runs Python's http.server on a free port and prints the port on the first line
of its output. The first part of a request's path chooses what it answers, the
rest (get_version_upgrade and the query) is the program's request:

  /answer/      200 with the endpoint's answer
  /page/        200 with a web page that is no answer
  /huge/        200 with the endpoint's marker and a megabyte after it
  /error-body/  500 with the server's own words (markup and all)
  /error-empty/ 404 without a body
  /silent/      reads the request and never answers

It ends by itself after --lifetime seconds.
"""

import argparse
import http.server
import sys
import threading
import time

MARKER = b"#morva-version-upgrade\n"
WORDS = "Wewnętrzny błąd serwera <b>aktualizacji</b> & bazy\nspróbuj później".encode("utf-8")

ANSWERS = {
    "answer": (200, MARKER + "Masz najnowszą wersję.".encode("utf-8")),
    "page": (200, b"<html><body>Witaj</body></html>"),
    "huge": (200, MARKER + b"x" * (1 << 20)),
    "error-body": (500, WORDS),
    "error-empty": (404, b""),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        mode = self.path.strip("/").split("/")[0]
        if mode == "silent":
            time.sleep(3600)
            return
        status, body = ANSWERS.get(mode, (400, b""))
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()
    sys.exit(0)


if __name__ == "__main__":
    main()
