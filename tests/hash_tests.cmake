# The hash table in each rule build (the Renju build keeps a reserve out of every
# budget), and the engine programs' hash budgets end to end.
tarvex_add_rule_test(hash_tests hash_table_tests.cpp)
