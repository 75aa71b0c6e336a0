function tf = isstring(s)
% ISSTRING  True for the stand-in string of this folder (Octave's own
% isstring is always false).
tf = isa(s, 'string');
end
