# The transfers through the lossy proxy.
target_link_libraries(${target} PRIVATE yrvo_netproxy)
