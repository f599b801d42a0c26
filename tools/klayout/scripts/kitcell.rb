# What korax-kit learns of a kit's cell with KLayout's help, read as the adapters read it:
# the layout's top cells, and of the option globals given to each deck, those that no file of
# that deck reads (a misspelt switch).
#   klayout -b -r kitcell.rb -rd layout=FILE -rd drc_decks=FILES -rd drc_names=NAMES
#       -rd lvs_decks=FILES -rd lvs_names=NAMES      (FILES and NAMES one a line)
# Prints "top CELL" for each top cell, or "unreadable MESSAGE"; then "unread drc NAME" or
# "unread lvs NAME" for each global that no file of that deck names.
require_relative "common"

module Korax
  module KitCell
    # A deck file that a deck loads or reads by a name written out in it.
    LOADED = /(?:load|File\.read)\s*\(?\s*(["'])([^"'\n]+\.(?:rul|drc|lvs|lydrc|lylvs))\1/i

    def self.top_cells(path)
      layout = RBA::Layout.new
      layout.read(path)
      layout.top_cells.map { |cell| "top #{cell.name}" }
    rescue StandardError => e
      ["unreadable #{Korax.first_line(e)}"]
    end

    # The text of the deck files and of every part and deck that they include or load by name.
    def self.deck_text(files)
      pending = files.map { |file| File.expand_path(file) }
      seen = {}
      text = +""
      until pending.empty?
        file = pending.shift
        next if seen[file] || !File.file?(file)
        seen[file] = true
        part = expanded(file)
        text << part
        part.scan(LOADED) { pending << File.expand_path(Regexp.last_match(2), File.dirname(file)) }
      end
      text
    end

    def self.expanded(file)
      Korax.expand(file, Korax.deck_text(file)).first.join
    rescue Stop, StandardError
      File.read(file)
    end

    def self.unread(role, files, names)
      text = deck_text(files)
      names.reject { |name| text.match?(/\b#{Regexp.escape(name)}\b/) }.map { |name| "unread #{role} #{name}" }
    end
  end
end

lines = Korax::KitCell.top_cells($layout.to_s)
{ "drc" => [$drc_decks, $drc_names], "lvs" => [$lvs_decks, $lvs_names] }.each do |role, (files, names)|
  lines.concat(Korax::KitCell.unread(role, files.to_s.split("\n"), names.to_s.split("\n")))
end
$stdout.puts lines
