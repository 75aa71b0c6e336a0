% solidprops: mass properties of closed triangle surfaces, exact derivatives
% Version 0.1.0 21-Dec-2026
%
% Mass properties
%   solidprops        - Volume, centroid and central inertia, with exact
%                       derivatives, from the corners of the triangles.
%   solidpropsMesh    - The same from a vertex and face list, a
%                       triangulation, a struct or a mesh file.
%   solidpropsHessian - Their second derivatives: Hessian-vector products,
%                       or the dense Hessians of a small mesh.
%
% Mesh files
%   solidpropsRead    - Vertex and face lists of an STL, OBJ, PLY or OFF
%                       file.
%
% Inertia tensors
%   inertiaTensor     - The 3 x 3 central inertia tensor and its derivatives.
%   principalInertia  - Principal moments and axes and their derivatives.
%   inertiaAboutPoint - The inertia tensor about a fixed point.
%
% Closure of the surface
%   closureResidual   - Residuals of the translation identities: 0 when
%                       closed and consistently wound.
%   surfaceClosure    - Boundary, over-shared and same-wound edges of a
%                       face list.
%
% Compiled halves of solidpropsMesh, solidpropsRead and solidpropsHessian
%   solidpropsMeshMex    - Called by solidpropsMesh once it has parsed its
%                          arguments.
%   solidpropsReadMex    - Called by solidpropsRead with the file name's
%                          bytes.
%   solidpropsHessianMex - Called by solidpropsHessian once it has parsed
%                          its arguments.
