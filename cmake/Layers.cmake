# The layers of the program, lowest first: one folder of src each. Includes and calls go
# downward only, from a layer to the ones before it in this list. Read by src/CMakeLists.txt
# (one library per layer, each linking the one below) and by LayerIncludes.cmake (the include
# check), so the order is written here alone.
set(GVQ_LAYERS jet platform records shared core protection forms app)
