#!/usr/bin/env python3
"""A go-between for a CUPS server that dies part way through a job, for the print tests.

Usage: dying_cups_proxy.py LISTEN-SOCKET SERVER-SOCKET CUT

It listens on the unix socket LISTEN-SOCKET and relays every connection to the server on
SERVER-SOCKET until a client's request reaches CUT, then dies as a server would: every
connection closed, its socket gone. CUT is create (a Create-Job request, left unanswered),
document (a whole Send-Document request after the job was created, taken in and left
unanswered) or data (part way through the document, which the real server gets the start
of).
"""
import os, selectors, socket, sys
from cups_relay import CREATE_JOB, REQUEST, SEND_DOCUMENT, accept_pair
listen_path, server_path, cut = sys.argv[1], sys.argv[2], sys.argv[3]
operation = {"create": CREATE_JOB, "document": SEND_DOCUMENT, "data": SEND_DOCUMENT}[cut]
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(listen_path)
listener.listen(8)
selector = selectors.DefaultSelector()
selector.register(listener, selectors.EVENT_READ)
peers = {}     # socket -> the socket it relays to
sent = {}      # client socket -> what it has sent so far
swallowing = {}  # client socket -> the request taken in and never passed on
def die():
    os.unlink(listen_path)
    sys.exit(0)
while True:
    for key, _ in selector.select():
        sock = key.fileobj
        if sock is listener:
            sent[accept_pair(listener, server_path, selector, peers)] = b""
            continue
        data = sock.recv(65536)
        if sock in swallowing:
            # The last chunk of the document ends the request.
            swallowing[sock] += data
            if not data or swallowing[sock].endswith(b"\r\n0\r\n\r\n"):
                die()
            continue
        if sock in sent and data:
            before = len(sent[sock])
            sent[sock] += data
            for match in REQUEST.finditer(sent[sock], max(0, before - 16)):
                if match.group(1)[0] == operation:
                    if cut == "data":
                        # The request headers and a little of the document, then nothing.
                        keep = match.end() + 40 - before
                        if keep > 0:
                            peers[sock].sendall(data[:keep])
                    if cut != "document":
                        die()
                    swallowing[sock] = sent[sock][match.start():]
                    if swallowing[sock].endswith(b"\r\n0\r\n\r\n"):
                        die()
                    break
            if sock in swallowing:
                continue
        if not data:
            for s in (sock, peers[sock]):
                selector.unregister(s)
                s.close()
            peer = peers.pop(sock)
            peers.pop(peer, None)
            sent.pop(sock, None)
            sent.pop(peer, None)
            continue
        peers[sock].sendall(data)
