# Include paths with KLayout's $(...) interpolation under plain Ruby, without KLayout: where each
# expression ends (parentheses paired, quoted strings kept whole) and what is handed to the
# expression language. The language itself is KLayout's; here it answers with the text it got.
# Run: ruby interpolation_test.rb
require "minitest/autorun"
require_relative "../scripts/deck"

module RBA
  class ExpressionContext
    def eval(expression)
      "<#{expression}>"
    end
  end
end

class InterpolationTest < Minitest::Test
  def test_each_expression_ends_at_the_parenthesis_that_closes_it
    [
      ['$(env("KIT_CORNER"))/corner.lvs', '<env("KIT_CORNER")>/corner.lvs'],
      ['$(env("KIT") + "/lvs")/$(env("CORNER"))/corner.lvs', '<env("KIT") + "/lvs">/<env("CORNER")>/corner.lvs'],
      ['$("corner/ss)")/corner.drc', '<"corner/ss)">/corner.drc'],
      ["$('a(' + \"b\\\")\")/x.drc", "<'a(' + \"b\\\")\">/x.drc"],
      ["$(1 + (2 * 3))/x.drc", "<1 + (2 * 3)>/x.drc"],
      ["rule_decks/plain.drc", "rule_decks/plain.drc"],
      ['$(env("UNCLOSED"/x.drc', '$(env("UNCLOSED"/x.drc']
    ].each do |path, expected|
      assert_equal expected, Korax.interpolated(path), path
    end
  end
end
