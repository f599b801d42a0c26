# Where a file name that the project gives leads, on the host the adapter runs on. Names come as
# DOS writes them (backslashes, a drive C:) or the host's way, in any letter case. On Linux the
# drive C: is the host's root, as for the programs; on Windows (KLayout for Windows with its own
# Ruby) drives, a leading backslash (the root of the current folder's drive) and the \\server\share
# of a network folder keep their meaning. Ruby takes the forward slash as a separator on both
# hosts, so a path is joined from its components with File.join; what a user reads is written
# with the host's separator.
module Korax
  module Paths
    SEPARATORS = /[\\\/]+/
    DRIVE = /\A([A-Za-z]):/
    SHARE = /\A[\\\/]{2}([^\\\/]+)[\\\/]+([^\\\/]+)/

    class << self
      # true, false, or nil for the host's own kind; set by the unit cases, which run on Linux.
      attr_writer :windows

      def windows?
        @windows.nil? ? File::ALT_SEPARATOR == "\\" : @windows
      end

      # The folder name starts from and its components: the folder is dir for a relative name,
      # otherwise a root ("/", "C:/", "//server/share/").
      def split(name, dir)
        name = name.to_s
        windows? ? split_windows(name, dir) : split_posix(name, dir)
      end

      # The host path of name, relative to dir, its components as given.
      def resolve(dir, name)
        start, parts = split(name, dir)
        parts.empty? ? start : File.join(start, *parts)
      end

      # A path as the host's own programs write it: backslashes on Windows.
      def native(path)
        windows? ? path.to_s.tr("/", "\\") : path.to_s
      end

      # Whether two folder paths name the same folder as the host compares names (Windows
      # ignores letter case and takes either separator).
      def same_folder?(a, b)
        return a == b unless windows?
        a.tr("\\", "/").chomp("/").casecmp?(b.tr("\\", "/").chomp("/"))
      end

      private

      def split_posix(name, dir)
        name = name.sub(/#{DRIVE}(?=[\\\/])/o, "")
        [name.start_with?("/", "\\") ? "/" : dir, components(name)]
      end

      def split_windows(name, dir)
        if (share = name.match(SHARE))
          ["//#{share[1]}/#{share[2]}/", components(share.post_match)]
        elsif (drive = name.match(DRIVE))
          rest = drive.post_match
          # D:NAME is relative to the current folder of its drive, which is dir's when dir is on it.
          relative = !rest.start_with?("/", "\\") && dir.match(DRIVE)&.[](1)&.casecmp?(drive[1])
          [relative ? dir : "#{drive[1]}:/", components(rest)]
        elsif name.start_with?("/", "\\")
          [root_of(dir), components(name)]
        else
          [dir, components(name)]
        end
      end

      def root_of(dir)
        if (share = dir.match(SHARE)) then "//#{share[1]}/#{share[2]}/"
        elsif (drive = dir.match(DRIVE)) then "#{drive[1]}:/"
        else "/"
        end
      end

      def components(name)
        name.split(SEPARATORS).reject(&:empty?)
      end
    end
  end
end
