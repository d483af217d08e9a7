# Test registrations that are not one-executable-per-layer (C header check, symbol table, scripts).
