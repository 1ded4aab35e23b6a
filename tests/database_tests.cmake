# The learned position database: the store and its file on their own, and its commands
# end to end on the real engine programs.
tarvex_add_engine_test(position_database_tests position_database_tests.cpp)
tarvex_add_test(protocol_database_tests THREADED protocol_database_tests.cpp)
