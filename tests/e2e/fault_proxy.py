"""A loopback HTTP proxy between the till and the back-office simulator that misbehaves on
command, as a shop's network and back office do. Its mode may be switched while the till runs;
each request takes the mode of the moment it has been read whole:

- "pass": forwarded, and its answer relayed;
- "silent": swallowed, as is everything after it on that connection; nothing ever comes back and
  the connection is never closed (a half-open connection);
- "reset": forwarded, and the connection is reset as soon as the answer has come, which is
  dropped: the back office has done what was asked, and the till never hears of it;
- "hold": forwarded, and its answer relayed only HOLD_SECONDS after the request came;
- "refuse": no connection is taken: the port is closed and so are the open connections;
- "500": answered at once with a 500 and an envelope, never forwarded.

Only loopback addresses are used, for listening and for the simulator."""

import json
import socket
import struct
import threading
import time

MODES = ("pass", "silent", "reset", "hold", "refuse", "500")
HOLD_SECONDS = 40
FAILURE_MESSAGE = "Falla del servidor de prueba"


class ConnectionGone(Exception):
    pass


class Stream:
    """Reads an HTTP/1.1 message at a time off a socket."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def _fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise ConnectionGone()
        self.buffer += chunk

    def _take(self, count):
        while len(self.buffer) < count:
            self._fill()
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def _line(self):
        while b"\r\n" not in self.buffer:
            self._fill()
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line

    def message(self, answer_to_head=False):
        """One message, head and body, as its bytes; `answer_to_head` for the answer to a HEAD."""
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        headers = {}
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            headers[name.strip().lower()] = value.strip()
        body = b""
        status_line = head.split(b"\r\n", 1)[0]
        no_body = answer_to_head or status_line.split(b" ")[1:2] in ([b"204"], [b"304"])
        if no_body:
            pass
        elif headers.get(b"transfer-encoding", b"").lower() == b"chunked":
            while True:
                line = self._line()
                size = int(line.split(b";")[0], 16)
                body += line + b"\r\n" + self._take(size + 2)
                if size == 0:
                    # Trailers, if any, end with an empty line.
                    while (trailer := self._line()) != b"":
                        body += trailer + b"\r\n"
                    body += b"\r\n"
                    break
        else:
            body = self._take(int(headers.get(b"content-length", b"0")))
        return head + b"\r\n\r\n" + body


def failure_answer():
    body = json.dumps({"code": 500, "message": FAILURE_MESSAGE, "data": None}).encode()
    return (b"HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\n"
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


def reset(sock):
    """Closes the socket with a reset instead of an orderly close."""
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


class FaultProxy:
    """Listens on 127.0.0.1:`port` and forwards to the simulator on 127.0.0.1:`upstream_port`."""

    def __init__(self, port, upstream_port):
        self.port = port
        self.upstream_port = upstream_port
        self._mode = "pass"
        self._lock = threading.Lock()
        self._listener = None
        self._open = set()  # client sockets of live connections
        self._stopped = False
        # What each request met: (mode, request line) in arrival order, for the tests' records.
        self.requests = []
        self._listen()

    @property
    def mode(self):
        return self._mode

    def set_mode(self, mode):
        if mode not in MODES:
            raise ValueError(f"unknown mode {mode}")
        with self._lock:
            previous, self._mode = self._mode, mode
            if mode == "refuse":
                self._close_listener()
                for sock in list(self._open):
                    self._shut(sock)
            elif previous == "refuse":
                self._listen_locked()

    def stop(self):
        with self._lock:
            self._stopped = True
            self._close_listener()
            for sock in list(self._open):
                self._shut(sock)

    def _listen(self):
        with self._lock:
            self._listen_locked()

    def _listen_locked(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port))
        listener.listen(64)
        self._listener = listener
        threading.Thread(target=self._accept, args=(listener,), daemon=True).start()

    def _close_listener(self):
        if self._listener is not None:
            # Shutting the socket down wakes the thread blocked in accept().
            try:
                self._listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self._listener.close()
            self._listener = None

    @staticmethod
    def _shut(sock):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _accept(self, listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            with self._lock:
                if self._stopped or self._mode == "refuse":
                    client.close()
                    continue
                self._open.add(client)
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        try:
            requests = Stream(client)
            while True:
                request = requests.message()
                arrived = time.monotonic()
                mode = self._mode
                request_line = request.split(b"\r\n", 1)[0].decode(errors="replace")
                self.requests.append((mode, request_line))
                if mode == "silent":
                    # Swallows whatever else comes, until the peer or the proxy ends the connection.
                    while client.recv(65536):
                        pass
                    return
                if mode == "refuse":
                    return
                if mode == "500":
                    client.sendall(failure_answer())
                    continue
                # A connection of its own for each request: one the simulator closed between
                # requests would otherwise lose the next answer.
                with socket.create_connection(("127.0.0.1", self.upstream_port)) as upstream:
                    upstream.sendall(request)
                    answer = Stream(upstream).message(answer_to_head=request.startswith(b"HEAD "))
                if mode == "reset":
                    reset(client)
                    return
                if mode == "hold":
                    time.sleep(max(0.0, arrived + HOLD_SECONDS - time.monotonic()))
                client.sendall(answer)
        except (ConnectionGone, OSError):
            pass
        finally:
            with self._lock:
                self._open.discard(client)
            client.close()
