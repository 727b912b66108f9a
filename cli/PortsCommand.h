#pragma once

// "ports": each of COM1 to COM16 with its device and whether it can be opened, then every serial
// device the machine has and which COM numbers stand for it; as text, or as one JSON document.
int ListPorts(bool json);
