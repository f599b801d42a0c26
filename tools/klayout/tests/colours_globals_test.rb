# Pure Ruby parts of the adapters under plain Ruby, without KLayout: the marker colours of the
# pages' pictures, and the globals a deck reads that were never given (what DRCAA names when a
# deck checked no rule).
# Run: ruby colours_globals_test.rb
require "minitest/autorun"
require "tmpdir"
require_relative "../scripts/pages"
require_relative "../scripts/deck"

class ColoursTest < Minitest::Test
  P = Korax::Pages

  def apart(first, second)
    P.rgb(first).zip(P.rgb(second)).sum { |a, b| (a - b).abs }
  end

  # As many colours as a kit's deck has failing rules, each to be told from every other.
  def test_many_colours_are_each_their_own
    [0, 1, 10, 11, 60].each do |count|
      colours = P.colours(count)
      assert_equal count, colours.uniq.size, "#{count} colours"
      assert_equal P::PALETTE.first(count), colours.first(10)
      colours.combination(2).each { |a, b| assert_operator apart(a, b), :>=, 60, "#{a} and #{b} of #{count}" }
    end
  end

  def test_only_the_colours_the_block_accepts
    colours = P.colours(40) { |colour| colour < "#ffff00" }
    assert_equal 40, colours.uniq.size
    assert(colours.all? { |colour| colour < "#ffff00" })
  end
end

class UnsetGlobalsTest < Minitest::Test
  # Each case: the deck's text, the globals that hold a value when it has run (given, or set by
  # the deck itself), the globals named. What only a comment or a plain string mentions is read
  # by nothing; the adapters' own globals are never named.
  CASES = [
    ["if $metal_level == \"3LM\"\n  x = 1\nend\n", [], %w[$metal_level]],
    ["# -rd $feol=true\nputs '$beol'\n" + 'puts "#{$seal} on"', [], %w[$seal]],
    ["$feol ||= \"true\"\nrun if $feol && $beol\n", %w[$feol], %w[$beol]],
    ["source($input)\nreport(\"x\", $report)\ncase $run_mode when \"flat\" then flat end\n", [], []],
    ["check if $metal_top\n", %w[$metal_top], []]
  ].freeze

  def test_the_globals_read_and_not_given
    Dir.mktmpdir do |dir|
      CASES.each_with_index do |(text, given, named), index|
        deck = File.join(dir, "case#{index}.drc")
        File.write(deck, text)
        Korax.deck_files.clear
        Korax.deck_text(deck)
        given.each { |name| eval("#{name} = 'given'") } # rubocop:disable Security/Eval
        assert_equal named, Korax.unset_globals, text
      ensure
        given.each { |name| eval("#{name} = nil") } # rubocop:disable Security/Eval
      end
    end
  end
end
