# Pattern tables: the generator's rules, and the tables as each rule build embeds them.
tarvex_add_test(pattern_generator_tests pattern_generator_tests.cpp)
target_link_libraries(pattern_generator_tests PRIVATE tarvex_pattern_rules)

tarvex_add_rule_test(pattern_table_tests pattern_table_tests.cpp pattern_combination_tests.cpp)
foreach(letter IN LISTS TARVEX_RULES)
  target_link_libraries(pattern_table_tests_${letter} PRIVATE tarvex_pattern_rules)
endforeach()
