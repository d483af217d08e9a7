# Values that a deployment may change at build time. They reach the code as
# generated constants; nothing is read from files or the environment at run time.
