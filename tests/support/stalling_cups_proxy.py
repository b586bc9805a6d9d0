"""A go-between for the throwaway CUPS server that stalls the client from a chosen request on.

Usage: stalling_cups_proxy.py LISTEN-SOCKET SERVER-SOCKET HOW FROM [INTERVAL]

It relays every connection to the real server unchanged until the client's request reaches
FROM on that connection: start (its first request), create (a Create-Job request) or
document (a Send-Document request). From then on that connection stalls, HOW:
  silent  the request is swallowed and nothing more is sent either way;
  drip    the request reaches the server, and what the server answers reaches the client
          one byte every INTERVAL seconds (default 0.5, shorter than libcups' per-wait
          timeout, so that no single wait ever times out);
  stream  the request is swallowed and, once the client has sent it all (nothing more for
          0.2 s), the client gets an answer without end, a chunk every few milliseconds;
  withhold  the request reaches the server, and nothing the server answers reaches the
          client: the server does what was asked and the client never learns it;
  hang    as withhold, and every connection made afterwards is swallowed silently, as by a
          server that hangs once it has done the request.
Other connections are relayed as before (but after hang), so the server still answers a new
one. The proxy ends when the process that started it does.
"""
import os
import selectors
import socket
import sys
import time

from cups_relay import CREATE_JOB, REQUEST, SEND_DOCUMENT, accept_pair

listen_path, server_path, how, start_at = sys.argv[1:5]
interval = float(sys.argv[5]) if len(sys.argv) > 5 else 0.5
operation = {"start": None, "create": CREATE_JOB, "document": SEND_DOCUMENT}[start_at]


def chunk(data):
    return b"%x\r\n%s\r\n" % (len(data), data)


ENDLESS_HEAD = b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n"
# One more header line, again and again.
ENDLESS_PART = (b"X-Pad: " + b"y" * 64 + b"\r\n") * 60

owner = os.getppid()
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(listen_path)
listener.listen(16)
selector = selectors.DefaultSelector()
selector.register(listener, selectors.EVENT_READ)
peers = {}     # socket -> the socket it relays to
clients = {}   # client socket -> what it has sent so far (until it stalls)
stalled = {}   # client socket -> bytes still to drip (drip) or None (silent, stream)
next_time = {}  # client socket -> when to send its next byte or chunk


def close_pair(sock):
    for s in (sock, peers.get(sock)):
        if s is None:
            continue
        try:
            selector.unregister(s)
        except (KeyError, ValueError):
            pass
        s.close()
        peers.pop(s, None)
        streaming.discard(s)
        swallowed.discard(s)
        clients.pop(s, None)
        stalled.pop(s, None)
        next_time.pop(s, None)


streaming = set()  # client sockets whose endless answer has begun
swallowed = set()  # client sockets taken after a hang: nothing of theirs goes anywhere


hung = False  # hang: a request has been withheld, and every new connection stalls


def stall(client):
    global hung
    stalled[client] = bytearray() if how == "drip" else None
    next_time[client] = time.monotonic() + (0.2 if how == "stream" else 0)
    hung = how == "hang"


# Requests that reach the server once stalled.
PASSED_ON = ("drip", "withhold", "hang")


while os.getppid() == owner:
    now = time.monotonic()
    for client in list(next_time):
        if next_time[client] > now:
            continue
        try:
            if how == "drip" and stalled[client]:
                client.send(bytes(stalled[client][:1]))
                del stalled[client][:1]
                next_time[client] = now + interval
            elif how == "stream":
                if client not in streaming:
                    streaming.add(client)
                    client.sendall(ENDLESS_HEAD)
                client.sendall(ENDLESS_PART)
                next_time[client] = now + 0.005
        except OSError:
            close_pair(client)
    timeout = min([t - now for t in next_time.values()] + [0.2])
    for key, _ in selector.select(max(0.0, timeout)):
        sock = key.fileobj
        if sock is listener:
            client = accept_pair(listener, server_path, selector, peers)
            clients[client] = b""
            if hung:
                swallowed.add(client)
            continue
        try:
            data = sock.recv(65536)
        except OSError:
            data = b""
        if not data:
            close_pair(sock)
            continue
        if sock in clients:  # from a client
            if sock in swallowed:
                continue
            if sock in stalled:
                if how in PASSED_ON:
                    peers[sock].sendall(data)
                elif how == "stream" and sock not in streaming:
                    next_time[sock] = time.monotonic() + 0.2
                continue
            before = len(clients[sock])
            clients[sock] += data
            if operation is None:
                hit = True
            else:
                hit = any(m.group(1)[0] == operation
                          for m in REQUEST.finditer(clients[sock], max(0, before - 16)))
            if hit:
                stall(sock)
                if how in PASSED_ON:
                    peers[sock].sendall(data)
                continue
            peers[sock].sendall(data)
        else:  # from the server
            client = peers[sock]
            if client in stalled:
                if how == "drip":
                    stalled[client] += data
                continue
            client.sendall(data)
