classdef string
% STRING  A stand-in for MATLAB's string scalar, for Octave, which has none:
% it holds a char row and gives it back through char.
  properties (Access = private)
    text = '';
  end
  methods
    function s = string(text)
      s.text = text;
    end
    function text = char(s)
      text = s.text;
    end
  end
end
