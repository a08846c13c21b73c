// The media library gains its inspection and background code here.
