# The comparison's own words on why circuits differ, as KLayout's results database (.lvsdb)
# holds them in its cross reference: a circuit pair's message ("Circuits CHAIN and SS could
# not be compared because ...") and its log ("No equivalent pin VPB from reference netlist found
# in netlist."). KLayout keeps them nowhere else that a script can read. Plain Ruby: the file is
# read as text, in its short form or its long one.
require "strscan"

module Korax
  module LvsdbReasons
    SECTION = /^(?:Z|xref)\(/
    TOKEN = /(?:(\()|(\))|'((?:[^'\\]|\\.)*)'|"((?:[^"\\]|\\.)*)"|([^\s()'"]+))/m
    # Comment lines, and the lines of a net's, pin's or device's pair, which say no word: left
    # out, as most of a large database's cross reference is of them.
    COMMENT_OR_PLAIN = /^[ \t]*(?:#.*|\w+\((?:[^()'"\n]|\(\))*\)[ \t]*)$/
    CIRCUIT = %w[X circuit].freeze
    MESSAGE = %w[B description].freeze
    LOG = %w[L log].freeze
    ENTRY = %w[M entry].freeze

    # { [layout circuit, schematic circuit] => [reason, ...] } of the database's text, a side
    # without a circuit as nil; each line of a message a reason, each reason once.
    def self.of(text)
      text = text.to_s.b
      start = text.rindex(SECTION) or return {}
      tree(text[start..].gsub(COMMENT_OR_PLAIN, "")).first&.fetch(1, [])&.each_with_object({}) do |node, reasons|
        next unless node.is_a?(Array) && CIRCUIT.include?(node[0])
        layout, schematic = node[1].first(2).map { |side| side.is_a?(String) ? side : nil }
        messages = node[1].select { |part| part.is_a?(Array) && MESSAGE.include?(part[0]) }
        node[1].select { |part| part.is_a?(Array) && LOG.include?(part[0]) }.each do |log|
          log[1].each do |entry|
            next unless entry.is_a?(Array) && ENTRY.include?(entry[0])
            messages.concat(entry[1].select { |part| part.is_a?(Array) && MESSAGE.include?(part[0]) })
          end
        end
        lines = messages.flat_map { |message| message[1].grep(String).flat_map { |m| m.split("\n") } }
        reasons[[layout, schematic]] = lines.map(&:strip).reject(&:empty?).uniq
      end || {}
    end

    def self.read(path)
      of(File.binread(path))
    rescue SystemCallError
      {}
    end

    # The text's nodes: a word before "(" names the node, [name, parts]; "()" is [nil, []];
    # words and quoted strings are strings. The text ends where it cannot be read on.
    def self.tree(text)
      stack = [[nil, []]]
      pending = nil
      scanner = StringScanner.new(text)
      until scanner.skip(/\s*/) && scanner.eos?
        scanner.scan(TOKEN) or break
        open, close, single, double, word = (1..5).map { |group| scanner[group] }
        if open
          node = [pending, []]
          pending = nil
          stack.last[1] << node
          stack << node
          next
        end
        stack.last[1] << pending if pending
        pending = nil
        if close
          stack.pop
          break if stack.size == 1 # the cross reference's section ends here
        elsif word
          pending = word
        else
          stack.last[1] << unquoted(single || double)
        end
      end
      stack.last[1] << pending if pending
      stack.first[1]
    end

    def self.unquoted(text)
      text.gsub(/\\(.)/m) { { "n" => "\n", "r" => "\r", "t" => "\t" }.fetch(Regexp.last_match(1), Regexp.last_match(1)) }
    end
  end
end
