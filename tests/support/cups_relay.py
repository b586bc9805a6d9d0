"""What the print tests' go-betweens for the throwaway CUPS server share (dying_cups_proxy.py,
stalling_cups_proxy.py): how they find an IPP request in what a client sends, and how they
take a new client and connect it to the real server."""
import re
import selectors
import socket

# An IPP request body (version 1.1, 2.0 or 2.1, then the operation) after the HTTP headers,
# past the size line of a chunked body; group 1 is the operation's low byte.
REQUEST = re.compile(rb"\r\n\r\n(?:[0-9a-fA-F]+\r\n)?[\x01\x02][\x00\x01\x02]\x00(.)", re.S)
CREATE_JOB = 5
SEND_DOCUMENT = 6


def accept_pair(listener, server_path, selector, peers):
    """Takes the next client from `listener`, connects it to the server at `server_path`,
    notes each as the other's peer in `peers`, watches both with `selector` and returns the
    client."""
    client = listener.accept()[0]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.connect(server_path)
    peers[client], peers[server] = server, client
    for s in (client, server):
        selector.register(s, selectors.EVENT_READ)
    return client
