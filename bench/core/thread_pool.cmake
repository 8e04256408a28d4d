# oneTBB is the reference the pool is measured against; only this benchmark links it.
find_package(TBB REQUIRED)
target_link_libraries(${target} PRIVATE TBB::tbb)
